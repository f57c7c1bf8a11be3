// The front end of this run.
#include "platform/frontend.h"

namespace pc {
namespace {
FrontEnd* current = nullptr;
}

void set_frontend(FrontEnd* fe) { current = fe; }
FrontEnd* frontend() { return current; }

}  // namespace pc
