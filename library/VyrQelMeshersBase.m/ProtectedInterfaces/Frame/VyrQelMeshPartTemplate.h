// The kinds of mesh part that a host creates from a template; only some have a rule-set template.
#pragma once

enum VyrQelMeshPartTemplate : int {
  VyrQelOctree3DTemplate = 0,
  VyrQelOctree2DTemplate = 1,
  VyrQelSurfaceQuadTemplate = 2,
  VyrQelSurfaceTriaTemplate = 3,
  VyrQelTetTemplate = 4,
  VyrQelTet2Template = 5,
  VyrQelSweepTemplate = 6,
  VyrQelBeamTemplate = 7,
  VyrQelPartitionHexTemplate = 8,
  VyrQelTetHVTTemplate = 20,
  VyrQelTetHVTDesignTemplate = 21,
  VyrQelTetHVTResultRobustTemplate = 22,
  VyrQelTetHVTResultQualityTemplate = 23,
  VyrQelOctree3DHVTTemplate = 24,
  VyrQelOctree3DHVTDesignTemplate = 25,
  VyrQelOctree3DHVTResultRobustTemplate = 26,
  VyrQelOctree3DHVTResultQualityTemplate = 27,
  VyrQelSurfaceTriaQRWTemplate = 30,
};
