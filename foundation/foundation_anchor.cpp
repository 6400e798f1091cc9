// Anchor of the foundation libraries; their files come from the subfolders.
