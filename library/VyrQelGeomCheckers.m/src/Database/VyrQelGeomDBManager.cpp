/*
 * Loads the geometry of a list of paths into a database of cells and keeps what belongs with it:
 * the factory that gives the tolerance, the software configuration and the topology data.
 * Initialize calls LoadGeometry, takes the factory from the first cell's CAD object, computes the
 * vertex positions and prints the cell counts. Cells are known by dimension: 0 vertex, 1 edge, 2
 * face, 3 volume.
 */
#include "VyrQelGeomDBManager.h"

#include "VyrCell.h"
#include "VyrGeoFactory.h"
#include "VyrQelGeomDBCellFactory.h"
#include "VyrQelGeomDatabase.h"
#include "VyrQelGeomEdge.h"
#include "VyrQelGeomFace.h"
#include "VyrQelGeomVertex.h"
#include "VyrQelGeomVolume.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTopData.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

VyrQelGeomCell* VyrQelGeomDBCellFactory::CreateCell(int dimension)
{
  switch (dimension)
  {
  case 0:
    return new VyrQelGeomVertex(_manager);
  case 1:
    return new VyrQelGeomEdge(_manager);
  case 2:
    return new VyrQelGeomFace(_manager);
  // Any dimension other than 0, 1 and 2 gives a volume.
  default:
    return new VyrQelGeomVolume(_manager);
  }
}

void VyrQelGeomDBCellFactory::DeleteCell(VyrQelGeomCell* cell)
{
  // Each kind goes back to its own pool through its class's operator delete.
  delete cell;
}

VyrQelGeomDBManager::VyrQelGeomDBManager() = default;

VyrQelGeomDBManager::~VyrQelGeomDBManager()
{
  // The cells and then the database go while the cell factory still exists, since members are
  // destroyed after this body. The database was given that factory as a plain pointer.
  if (_database)
    for (int dimension = 0; dimension <= 3; ++dimension)
      _database->RemoveCells(dimension);
  _database.reset();
  _geoFactory = nullptr;
}

HRESULT VyrQelGeomDBManager::LoadGeometry(const VyrQelListOfPath& paths)
{
  const double start = VyrQelTimer(0);
  _cellFactory = std::make_unique<VyrQelGeomDBCellFactory>(this);
  _database = std::make_unique<VyrQelGeomDatabase>(_cellFactory.get());
  if (FAILED(_database->SetSupports(paths)))
  {
    // Initialize takes a non-null _database as already loaded, so a failed load must leave it null
    // for a later call to try again.
    _database.reset();
    return E_FAIL;
  }
  VyrQelTraceServices::_Print->TraPrint("\nLoad geometry for Checkers  CPU : %8.3f (ms)\n\n",
                                        VyrQelTimer(0) - start);
  return S_OK;
}

HRESULT VyrQelGeomDBManager::Initialize(const VyrQelListOfPath& paths)
{
  // The first load stays: a later call ignores its paths. Other paths need a new manager, which
  // the facade creates.
  if (_database)
    return S_OK;
  if (FAILED(LoadGeometry(paths)))
    return VYR_FAIL("the geometry of the paths could not be loaded");

  const VyrQelGeomCell* first = _database->GetFirstCell();
  if (!first || !first->GetTopologicalObject() || !first->GetTopologicalObject()->GetBody())
    return VYR_FAIL("the first cell of the database has no body");
  _geoFactory = first->GetTopologicalObject()->GetFactory();

  // The platform's current configuration comes with a reference, which the handle takes over.
  VyrSoftwareConfiguration* configuration = VyrQelWdnServices::GetSoftwareConfiguration();
  if (!configuration)
    return VYR_FAIL("the platform has no software configuration");
  _configuration = configuration;
  // Released after the assignment, so that the configuration is held throughout; without this call
  // it would keep one reference too many.
  configuration->Release();
  _topData = std::make_unique<VyrTopData>(_configuration);

  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint("\nCheckers topology information:\n");
  print->TraPrint("------------------------------\n\n");
  const auto vertexCells = _database->GetCells(0);
  // Positions are stored in the vertices here, so that GetCoordinates only has to copy them. This
  // needs the loaded database for its transformation.
  for (VyrQelGeomVertex* vertex : VyrTyped<VyrQelGeomVertex>(vertexCells))
    vertex->SetCoordinates();
  print->TraPrint("Number of volumes : %d\n", _database->GetNumberOfCells(3));
  print->TraPrint("Number of faces   : %d\n", _database->GetNumberOfCells(2));
  print->TraPrint("Number of edges   : %d\n", _database->GetNumberOfCells(1));
  print->TraPrint("Number of vertices: %d\n\n", _database->GetNumberOfCells(0));
  return S_OK;
}

// Returns -1 while no factory is known, as before Initialize.
double VyrQelGeomDBManager::GetTolerance() const
{
  return _geoFactory ? _geoFactory->GetResolution(0) : -1.0;
}

const VyrMathTransformation* VyrQelGeomDBManager::GetTransFormation() const
{
  return _database ? _database->GetTransformation() : nullptr;
}
