// Anchors the schema resources in this library.
int varnokeSchemaResourcesAnchor = 0;
