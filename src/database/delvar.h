// Removing variables from the active set.
#pragma once

void delete_var(int index);
