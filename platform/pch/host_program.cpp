// Only hosts a precompiled header that programs of its kind share.
int main() { return 0; }
