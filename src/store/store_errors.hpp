// The Thai texts of the project and channel documents, in one place.
#pragma once

#include <string>
#include <string_view>

namespace zorvik::store {

// A document whose file would pass the size limit.
inline constexpr std::string_view kDocumentTooLarge = "ข้อมูลใหญ่เกินไป บันทึกไม่ได้";

// A stored document that could not be read, or was read but is not JSON.
std::string document_unreadable_text(std::string_view reason);
std::string document_corrupt_text(std::string_view parse_error);

// A project id that is not of the form ids are made in, naming it.
std::string bad_project_id_text(std::string_view id);

// A new project's folder that could not be made.
std::string project_folder_failed_text(std::string_view reason);

// A project folder that is a link: the store neither lists, reads, writes nor deletes through
// one (where it leads is not the projects root's to say).
std::string project_folder_link_text(std::string_view path);

// Why the clean-up keeps a folder it does not count: one that holds anything the program did not
// write there (or that cannot be read to tell), and a link, whose target is not the clean-up's.
inline constexpr std::string_view kKeptForeign = "มีไฟล์ที่ไม่ใช่ของแอป";
inline constexpr std::string_view kKeptUnreadable = "อ่านโฟลเดอร์ไม่ได้ จึงไม่ลบ";
inline constexpr std::string_view kKeptLink = "เป็นทางลัด (symlink) ไปที่อื่น";
// A folder the page asks to open that the clean-up does not keep (any more).
inline constexpr std::string_view kKeptFolderNotListed =
    "เปิดได้เฉพาะโฟลเดอร์ที่การล้างถังขยะเก็บไว้ ลองเปิดหน้านี้ใหม่";

// The guarded removal's refusals, in the order its checks run: a path that is relative or holds
// "..", one that is not there (with the operating system's text), a link, one whose real place
// cannot be read (the operating system's text) and one outside every folder it may remove from.
std::string removal_unsafe_path_text(std::string_view path);
std::string removal_missing_text(std::string_view path, std::string_view reason);
std::string removal_link_text(std::string_view path);
std::string removal_unresolvable_text(std::string_view reason);
std::string removal_outside_text(std::string_view path);

}  // namespace zorvik::store
