// The object classes of the serialization tests. The engine core is brought
// up by the object-model test environment linked into this executable.
#include "serialize/tests/TransferTestObjects.h"

#include "serialize/TransferKinds.h"

RefHolder::~RefHolder() = default;
DataHolder::~DataHolder() = default;

IMPLEMENT_OBJECT_SERIALIZE(RefHolder)
IMPLEMENT_OBJECT_SERIALIZE(DataHolder)

BRUME_IMPLEMENT_OBJECT_CLASS(RefHolder, &EditorExtension::s_TypeRecord, "RefHolder", "", 91001, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(DataHolder, &EditorExtension::s_TypeRecord, "DataHolder", "", 91002, false, nullptr, nullptr, nullptr)
