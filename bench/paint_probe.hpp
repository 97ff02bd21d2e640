#pragma once
#include <webkit2/webkit2.h>

// Adds to a web view a user script that waits until #root has content and two
// animation frames have passed, then posts to the host, which prints
// "first-paint" on standard output (the runner times the line).
void add_paint_probe(WebKitWebView* view);
