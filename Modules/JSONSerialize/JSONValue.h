#pragma once
// The JSON document and node types of the JSON transfers, by name only:
// RapidJSON's document and value over JsonTempAllocator, UTF-8 text. Code
// that walks values itself includes "Modules/JSONSerialize/JSONDocument.h".
#include <rapidjson/fwd.h>

class JsonTempAllocator;

using JSONValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JsonTempAllocator>;
using JSONDocument = rapidjson::GenericDocument<rapidjson::UTF8<char>, JsonTempAllocator, JsonTempAllocator>;
