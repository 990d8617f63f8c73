// A test of the io layer that includes a partition descriptor: the check must refuse it.
#include "io/SectorSource.h"
#include "partitions/PartitionInfo.h"
#include "tests/support/Fixtures.h"
