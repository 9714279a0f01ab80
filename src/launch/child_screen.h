// The pause that lets the user read what a child program left on the screen.
#pragma once

// Beep, "Hit Any Key ! " on the console, then one key (discarded) and a new line.
void wait_any_key();
