// Anchor of platform_data until its files come.
