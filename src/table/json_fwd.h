#pragma once

// The JSON library's document types, declared without including it, so that
// headers of the table model can name them cheaply and the library's own
// configuration stays with the JSON code.
namespace rapidjson {
class CrtAllocator;
template <typename BaseAllocator>
class MemoryPoolAllocator;
template <typename CharType>
struct UTF8;
template <typename Encoding, typename Allocator>
class GenericValue;
template <typename Encoding, typename Allocator, typename StackAllocator>
class GenericDocument;
}  // namespace rapidjson

namespace zk46 {

using json_allocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
using json_value = rapidjson::GenericValue<rapidjson::UTF8<char>, json_allocator>;
using json_document = rapidjson::GenericDocument<rapidjson::UTF8<char>, json_allocator, rapidjson::CrtAllocator>;

}  // namespace zk46
