#pragma once
// Registers the bundle's internal calls (Runtime/Export/AssetBundleBindings.h);
// the module does it when it initialises.
void RegisterAssetBundleBindings();
