#pragma once

// FReply: a widget's answer to an input event: handled (the event stops here) or unhandled
// (it goes on to the next widget).

class FReply
{
public:
    static FReply Handled() { return FReply(true); }
    static FReply Unhandled() { return FReply(false); }

    bool IsEventHandled() const { return bIsHandled; }

private:
    explicit FReply(bool bInIsHandled) : bIsHandled(bInIsHandled) {}

    bool bIsHandled;
};
