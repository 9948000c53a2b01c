#pragma once
// The transfer kinds by name only, for headers that declare transfer
// operations (Object's five virtual operations, class Transfer templates).
class StreamWriteTransfer;
class StreamReadTransfer;
class RemapTransfer;
class TypeTreeTransfer;
class SafeReadTransfer;
class OffsetBlobWriter;
class GenerateIDFunctor;
class TypeTree;
