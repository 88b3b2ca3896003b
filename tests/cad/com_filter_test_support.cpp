// Registers MIRTEX's own message filter for com_message_filter_test, in a file
// of its own: MessageFilter.h and the Windows headers name the same things.
#include "cad/MessageFilter.h"

void useMirtexMessageFilter(bool on)
{
    registerMessageFilter(on ? std::make_shared<TMessageFilter>() : nullptr);
}
