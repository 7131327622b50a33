#pragma once

#include <QEventLoop>
#include <QObject>

#include "ui/view_models/background_reads.h"

namespace kavro::bench {

// Blocks in an event loop until the reads are delivered, as the program's own loop waits for
// them; waitIdle polls the event queue instead, which keeps this thread busy and takes processor
// time from the worker on a loaded machine.
inline void untilIdle(BackgroundReads& reads) {
    if (reads.pending() == 0) return;
    QEventLoop loop;
    QObject::connect(&reads, &BackgroundReads::idle, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace kavro::bench
