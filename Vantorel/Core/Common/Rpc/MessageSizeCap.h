#pragma once

namespace Vantorel::Core::Common::Rpc
{
    // What a message of one class may grow to, declared by every request and response class as its
    // SizeCap beside its MethodName, so that a new message that carries a list says so where it is
    // written (MessageSizeLimits.h turns it into bytes):
    // - Small: no list; a few paths and texts of their own limits (SmallMessageLimit);
    // - ShortList: a list short by nature, such as a session's job snapshots or the share names
    //   (ShortListMessageLimit);
    // - List: a file list, a log, every account or every session (MessageLimit).
    enum class MessageSizeCap
    {
        Small,
        ShortList,
        List,
    };
}
