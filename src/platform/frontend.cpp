#include "platform/frontend.h"

namespace {
Frontend null_frontend;
Frontend* current = &null_frontend;
}  // namespace

Frontend& frontend() { return *current; }
void set_frontend(Frontend* f) { current = f ? f : &null_frontend; }
