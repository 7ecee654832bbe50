#pragma once

// The application's one-button alert: the message under the title, no delegate, and one
// button titled with the localized "OK". It returns at once; the alert stays until tapped.

#include <string>

void showAlertMessage(const std::string& message, const std::string& title);
