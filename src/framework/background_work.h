#pragma once
// The end of the process's background work: every HTTP request still in flight is settled (it
// fails), every job still queued on the worker pool runs, and the threads behind both are joined.
// The framework calls it once the event loop has ended, so nothing of ours still runs while the
// process exits and its clean-up tears down what a live transfer would use. Requests and jobs
// that arrive afterwards are settled at once on the caller's thread.

namespace warderlyn::framework {

void stop_background_work();

}  // namespace warderlyn::framework
