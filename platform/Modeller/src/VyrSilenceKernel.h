// The kernel reports on the terminal by default; the modeller's readers and writers send its
// messages nowhere. Private to the modeller's sources.
#pragma once

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <mutex>

inline void VyrSilenceKernel()
{
  static std::once_flag once;
  std::call_once(once, [] {
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    messenger->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  });
}
