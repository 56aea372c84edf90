// The boolean of the host interfaces: one byte, 0 or 1.
#pragma once

using VyrBoolean = unsigned char;
