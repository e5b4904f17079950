#pragma once
// What becomes of the user's input while the link is busy: the whole rule, in one place, and the one
// header its users include. It is built below the link, on the common library's waits and boxes,
// which take part in it through their seam (common/event_loop_rule.h).
//
// A transfer's lines belong together (an address and the memory writes that follow it, a block and its
// echo, a wired request and its reply), and its waits let other handlers run (the link's waits are
// nested event loops). So:
//
// 1. A transfer the user started (an upload, Refresh Room, a wired window's Download, a device exchange
//    a click asked for) turns away what the user does meanwhile in another window. Code that runs inside
//    its waits is a stray (it runs deeper in the event loops than where the transfer began): it sends
//    nothing, waits for nothing, its message boxes are answered as closed, what it changed of the link's
//    shared state is put back (the link's own part: link/stray_repair.h, link/stray_transfer.h), and the user
//    is told once "Please wait until the transfer in progress has ended.", without a box that waits to be
//    closed. The transfer's own Cancel and the questions that lead to it are no stray (transfer_activity.h).
// 2. What the program would send of itself meanwhile is not lost but held until the transfer has ended,
//    and sent then only if it still matters: a window's activation when the window is still the active
//    one (form_activation.h), a live control's write when the control still shows the value
//    (user_change.h). A periodic read skips its turn.
// 3. A background read (a periodic status read nobody asked for just now, such as the ZEPIR window's
//    AutoUpdate) keeps its lines together too, but gives way to the user. Input that arrives while it waits
//    for its device (mouse, wheel, keys, shortcuts, context menus) waits at most kBackgroundReadGiveWayMs,
//    counted from the first input held, however much comes behind it: a read answered in time ends whole
//    first; a slower one is given up then, without a word and without unticking anything, and the background
//    reads rest until its reply can no longer come, so that none takes that late reply for its own
//    (device_exchange.h); a user's read of that device waits for the owed reply, or for its deadline, before
//    its own request goes out, and the reply matching drops what comes before a request's "OK"
//    (link/wired_reply_match.h). A read whose link lost its device fails at once instead of at its time-out.
//    The input then goes out in the order it came, in one batch that nothing held later goes ahead of, but
//    only to a control that is still as it was when the input came (deferred_input.h). Input of it that opens
//    an event loop of its own takes the rest along into it, as the rest would have come there: a second click
//    that the transfer started by the first turns away is turned away, not queued for after it; what comes
//    behind a click that opened a question (a modal box) meets the box, and goes nowhere, as the window
//    system drops input to a window behind a modal box. Nothing waits for a box to be answered, and a box or
//    dialog of the program's services takes its own input at once, read or no read: it only answers its
//    caller, whose code goes on once the read below it has ended. What is no input (a device's announcement
//    during the read) gives way without a word.
#include "deferred_input.h"
#include "device_exchange.h"
#include "form_activation.h"
#include "transfer_activity.h"
#include "user_change.h"
