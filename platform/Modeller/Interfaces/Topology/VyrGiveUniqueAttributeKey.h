// A fresh key under which a caller keeps its own data on the modeller's cells (VyrCell attributes).
// Keys are never reused within a process; the first is 1.
#pragma once

int VyrGiveUniqueAttributeKey();
