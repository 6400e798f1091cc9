// Waits a minute, then ends: the watch's tests start and stop it by name.
#include <chrono>
#include <thread>

int main() {
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 0;
}
