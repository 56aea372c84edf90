#include "VyrIQelTopSelectedVertex.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopVertex.h"

VYR_DEFINE_INTERFACE(VyrIQelTopSelectedVertex, "{FC2C4FB2-58CD-41F2-8BC7-DA913E065A85}");

// The topology's vertexs answer the selection through the adapter bound to themselves.
VYR_REGISTER_TIE(VyrIQelTopSelectedVertex, VyrQelTopVertex);
