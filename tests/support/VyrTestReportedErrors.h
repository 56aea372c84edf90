// The user errors reported since the reported list was last cleared, oldest first, each as its key
// followed by its parameters, joined by the separator: the diagnostic parameters, or the request
// parameters when `request` is set.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> VyrTestReportedErrors(const char* separator = " ", bool request = false);
