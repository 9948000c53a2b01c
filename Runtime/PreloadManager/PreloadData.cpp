#include "Runtime/PreloadManager/PreloadData.h"

BRUME_IMPLEMENT_OBJECT_CLASS(PreloadData, &EditorExtension::s_TypeRecord, "PreloadData", "", 150, false, nullptr, nullptr, nullptr)

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode), m_Assets(label) {}

void PreloadData::GetAssets(dynamic_array<int32_t>& out) const
{
    out.insert(out.end(), m_Assets.begin(), m_Assets.end());
}
