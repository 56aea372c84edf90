// The shapes of the geometric features that recognition registers and the meshing rules select.
#pragma once

enum VyrQelGeometricFeatureShape : int
{
  VyrQelShapeNone = 0,
  VyrQelShapeHole = 1,
  VyrQelShapeHalfBead = 2,
  VyrQelShapeBead = 3,
  VyrQelShapeRectangle = 4,  // rectangle or annulus, meshed by automatic mapping
  VyrQelShapeFlange = 5,
  VyrQelShapeFillet = 6,
  VyrQelShape3DHole = 7,
  VyrQelShapeLogo = 8,
  VyrQelShapeFlangeHole = 9,
  VyrQelShapeDisc = 10,
  VyrQelShapeOblongHole = 11,
  VyrQelShapeDart = 12,
  VyrQelShapeTriTangentFillet = 13,
  VyrQelShapeBiTangentFillet = 14,
  VyrQelShapeFilletRib = 15,
  VyrQelShapeFilletToRemove = 16,
  VyrQelShapeCount = 17
};
