// A compression module that gives only "compressBound": every operation
// that needs another entry point must fail without touching its output.

extern "C" __attribute__((visibility("default"))) unsigned long compressBound(
    unsigned long length) {
  return length + length / 1000 + 64;
}
