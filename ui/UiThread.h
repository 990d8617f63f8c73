#pragma once
// Runs work on the user-interface thread on behalf of worker threads. Work handed over for a
// receiver runs in the order it was handed over; work of a receiver that has been destroyed is
// dropped. A call that waits for the work keeps the user-interface thread free to go on
// handling its events, since that thread only ever waits for workers while it pumps events.
#include <functional>

class QObject;

namespace bravik::ui {

// Queues `work` to run on `receiver`'s thread.
void postToUi(QObject* receiver, std::function<void()> work);
// Runs `work` on `receiver`'s thread and returns once it has run: at once when called on that
// thread, else through the receiver's queue (so it stays in order with posted work).
void runOnUi(QObject* receiver, const std::function<void()>& work);

}  // namespace bravik::ui
