// Only hosts a precompiled header that libraries of its kind share.
namespace varnoke_pch_host {
int library() { return 0; }
}  // namespace varnoke_pch_host
