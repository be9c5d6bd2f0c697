#include "framework/background_work.h"

#include "framework/network_loop.h"
#include "framework/worker_pool.h"

namespace warderlyn::framework {

void stop_background_work() {
  // Transfers first: their settling may queue jobs, and jobs may start requests, which then fail
  // at once.
  NetworkLoop::stop_all();
  shared_worker_pool().stop();
}

}  // namespace warderlyn::framework
