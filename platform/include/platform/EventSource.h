#pragma once
// Something besides posted and sent messages that the GUI thread's loops dispatch: telephony
// events, messages from other processes, script commands, timers. Every loop (the main modal
// dialog's, a nested modal dialog's, a message box's) runs the same pump, which, whenever no
// message is waiting, lets each source dispatch what is ready, and otherwise waits on the
// sources' descriptors for at most the smallest timeout any of them asks for.

namespace platform {

enum class SourcePriority {
  normal,  // dispatched whenever messages are drained
  idle,    // dispatched only when nothing else was ready in this round (the script)
};

class EventSource {
 public:
  virtual ~EventSource() = default;
  virtual SourcePriority priority() const { return SourcePriority::normal; }
  // A descriptor to wait on for readability, or -1.
  virtual int descriptor() const { return -1; }
  // Milliseconds until the source wants to be asked again even without input; -1 for never.
  virtual int timeoutMs() const { return -1; }
  // Dispatches what is ready, on the GUI thread, possibly running nested loops; true when it
  // did anything.
  virtual bool dispatchReady() = 0;
};

// Sources are not owned by the pump; remove one before it dies.
void addEventSource(EventSource* source);
void removeEventSource(EventSource* source);

}  // namespace platform
