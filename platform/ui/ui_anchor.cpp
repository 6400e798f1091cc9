// Anchor of platform_ui until its files come.
