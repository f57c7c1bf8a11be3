// Vertical pop-up menu in a framed window, and the exit question of the
// log-linear workbench.
#pragma once
#include <cstdint>

#include "ui/tpcon.h"

// Called on Enter: may change the index, the status (0 return, 1 stay,
// 2 or 3 return with that status) and the disabled mask.
using PopAction = void (*)(int& index, const char* text, int& status, TextWindow* w,
                           uint16_t& disabled);

// Status: 0 chosen, 1 Esc, 2 leave (F10 or a hot key, confirmed), 3 set by
// the action, 254 window too tall, 255 nothing selectable. A status of 254
// or more is a cancel: the returned index means nothing.
int pop_menu(TextWindow* w, const char* const* items, int bar_attr, int* status,
             PopAction action, const int* hot_pos, int hot_attr, uint16_t* disabled,
             uint16_t hidden, int disabled_attr);

int lla_exit_quest();
