// What happened to a node or an element of a host mesh, as its listeners hear it.
#pragma once

enum VyrQelMeshEvent : int {
  VyrQelMeshEventAppeared = 0,     // created, or brought back by an undo
  VyrQelMeshEventChanged = 1,      // moved or otherwise modified
  VyrQelMeshEventDisappeared = 2,  // about to be deleted
};
