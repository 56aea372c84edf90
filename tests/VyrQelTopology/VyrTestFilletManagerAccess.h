// Reaches the private steps of the fillet manager: the shapes grown across a closed ribbon that the
// test makes, and the tests of the end-shape clean-up.
#pragma once

#include "VyrQelHashPTab.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"

#include <memory>
#include <numbers>
#include <vector>

struct VyrTestFilletManagerAccess
{
  // The face becomes a fillet face of its own: a shape of it alone, its sides computed, that the
  // manager holds as the face's shape from now on.
  static VyrQelTopShape* HoldShapeOf(VyrQelTopFilletManager& manager, VyrQelTopFace* face)
  {
    if (!face || manager._FaceMap.Find(face) >= 0)
      return nullptr;
    auto shape = std::make_unique<VyrQelTopShape>(manager._Algorithms);
    VyrQelTopFace* faces[1] = {face};
    if (FAILED(shape->Initialize(faces, 1)))
      return nullptr;
    manager.ComputeShapeSides(shape.get(), 0);
    manager._FaceMap.Add(face, shape.get());
    face->AddRef();
    manager._ShapeMap.Add(shape.get(), nullptr);
    return shape.release();
  }
  // A fillet of the held shapes in their order, their propagation sides and the fillet's extremities
  // and measures computed, that the manager's table (made when the part had no fillet) holds from now
  // on.
  static VyrQelTopFillet* HoldFilletOf(VyrQelTopFilletManager& manager, const std::vector<VyrQelTopShape*>& shapes)
  {
    auto fillet = std::make_unique<VyrQelTopFillet>(manager._Algorithms, manager.GetNewTag());
    if (shapes.empty() || FAILED(fillet->Initialize()))
      return nullptr;
    for (VyrQelTopShape* shape : shapes)
    {
      if (!shape || FAILED(manager.ComputePropagationSides(shape)))
        return nullptr;
      fillet->AddShape(shape, 0);
      manager.SetFilletOfShape(shape, fillet.get());
    }
    if (!manager._Fillets)
      manager._Fillets = std::make_unique<VyrQelHashPTab>(8, 0);
    manager.AddFilletToTable(fillet.get());
    manager.ComputeFilletData(fillet.get());
    return fillet.release();
  }
  static void Optimize(VyrQelTopFilletManager& manager) { manager.TrianglesOptimization(); }
  // The manager holds the ring from now on.
  static void AddRing(VyrQelTopFilletManager& manager, VyrQelTopSkin* ring)
  {
    manager._Ribbons->Insert(ring);
    for (int i = 0; i < ring->GetNbFaces(); ++i)
      manager._RibbonFaceMap.Add(ring->GetFace(i), ring);
  }
  static HRESULT ForRibbons(VyrQelTopFilletManager& manager, VyrQelTopFace**& faces, int& count, int mode,
                            int& done)
  {
    return manager.ComputeShapeForClosedRibbons(faces, count, mode, done);
  }
  static HRESULT FromRibbon(VyrQelTopFilletManager& manager, VyrQelTopFace**& faces, int& count, int& done)
  {
    return manager.ComputeShapeFromClosedRibbon(faces, count, done);
  }
  static HRESULT CanBeDeleted(VyrQelTopFilletManager& manager, VyrQelTopFillet* fillet, double size,
                              unsigned char& can)
  {
    return manager.FilletCanBeDeleted(fillet, size, can);
  }
  static HRESULT Blend(VyrQelTopFilletManager& manager, VyrQelTopFillet*& result, VyrQelTopFillet*& first,
                       VyrQelTopFillet*& second)
  {
    return manager.BlendFillets(result, first, second);
  }
  static HRESULT Include(VyrQelTopFilletManager& manager, VyrQelTopShape* source, VyrQelTopShape* target)
  {
    return manager.IncludeFacesOfShape(source, target);
  }
  static HRESULT Move(VyrQelTopFilletManager& manager, VyrQelTopShape* shape, VyrQelTopFillet* fillet, short atFront,
                      VyrQelTopWire* side)
  {
    return manager.MoveShapeToFillet(shape, fillet, atFront, side);
  }
  static HRESULT CanBeMovedToFillet(VyrQelTopFilletManager& manager, VyrQelTopShape* shape, unsigned char& can,
                                    VyrQelTopFillet*& fillet, short& atFront, VyrQelTopWire*& side)
  {
    return manager.ShapeCanBeMovedToFillet(shape, can, fillet, atFront, side);
  }
  static HRESULT CanBeMoved(VyrQelTopFilletManager& manager, VyrQelTopShape* shape, unsigned char& can,
                            VyrQelTopShape*& other)
  {
    return manager.ShapeCanBeMoved(shape, 20.0 * std::numbers::pi / 180.0, can, other);
  }
  static HRESULT CanBeIncluded(VyrQelTopFilletManager& manager, VyrQelTopShape* shape, unsigned char& can,
                               VyrQelTopShape*& other)
  {
    return manager.ShapeCanBeIncluded(shape, 20.0 * std::numbers::pi / 180.0, can, other);
  }
};
