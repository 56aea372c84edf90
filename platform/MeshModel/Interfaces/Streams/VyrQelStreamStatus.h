// What a stream operation found, beside its result code.
#pragma once

enum VyrQelStreamStatus : int {
  VyrQelStreamNone = 0,            // nothing written or read yet
  VyrQelStreamReading = 1,         // reading started and did not finish
  VyrQelStreamUnusable = 2,        // no stream stored, or one that the component rejects
  VyrQelStreamDomainsChanged = 3,  // a studio stream usable although some mesh domains changed
  VyrQelStreamUsable = 4,
};
