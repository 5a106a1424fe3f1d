// The Thai texts of the export, in one place: the checks of a timeline, the warnings and
// failures of gathering its files, and the editor-project (XML) export. Texts with "{}" are fmt
// format strings; their arguments are named where they are used.
#pragma once

#include <string_view>

namespace zorvik::exports::texts {

// Texts with placeholders are format strings filled from left to right, so the order of the `{}`
// is a contract with the caller: 2 and "a" here give "ช่วงที่ 2: ไม่รู้จักไฟล์ a" (clip 2: unknown
// file a). The others can be shown or joined as they stand. Adding, dropping or swapping a
// placeholder means changing the calls that fill it.
inline constexpr std::string_view kClipUnknownSource = "ช่วงที่ {}: ไม่รู้จักไฟล์ {}";
inline constexpr std::string_view kClipBadTime = "ช่วงที่ {}: เวลาไม่ถูกต้อง";
// The second placeholder takes a whole phrase, so a problem worded elsewhere gets the clip's
// number in front. "เวลาไม่ถูกต้อง" for clip 3 reads exactly like kClipBadTime filled with 3.
inline constexpr std::string_view kClipProblem = "ช่วงที่ {}: {}";
inline constexpr std::string_view kClipBadMotion = "ช่วงที่ {}: การเคลื่อนภาพไม่ถูกต้อง";
inline constexpr std::string_view kBrollBad = "B-roll ที่ {}: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kBrollBadSpeakerRange = "B-roll ที่ {}: ช่วงคนพูดไม่ถูกต้อง";
// The limits 1.0 and 2.0 are written into the words, not passed in, so a change to the accepted
// zoom range has to be made here too.
inline constexpr std::string_view kBrollBadZoom = "B-roll ที่ {}: zoom ต้องอยู่ระหว่าง 1.0–2.0";
// Says nothing about what kind of item is at fault, so the argument has to name it by itself.
inline constexpr std::string_view kOverlayBad = "{}: ข้อมูลไม่ถูกต้อง";
// A picture has no running time of its own to fall back on, hence the demand for a length.
inline constexpr std::string_view kOverlayPictureNeedsLength = "{} เป็นรูปภาพ ต้องระบุความยาว";
inline constexpr std::string_view kNoClips = "ยังไม่มีช่วงวิดีโอให้ส่งออก";
inline constexpr std::string_view kTooManyItems = "ชิ้นงานบนไทม์ไลน์มากเกินไป";
inline constexpr std::string_view kBadSize = "ขนาดภาพไม่ถูกต้อง";
inline constexpr std::string_view kBadFps = "เฟรมเรตไม่ถูกต้อง";
inline constexpr std::string_view kSoundBad = "เสียงที่ {}: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kSubtitleBadTime = "ซับบรรทัดที่ {}: เวลาไม่ถูกต้อง";
inline constexpr std::string_view kSubtitleStyleBad = "สไตล์ซับ: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kHighlightBad = "คำเด่นที่ {}: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kHookBad = "Hook: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kLogoNotPicture = "โลโก้ต้องเป็นไฟล์รูป";
inline constexpr std::string_view kMusicBad = "เพลง: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kFontBad = "ฟอนต์: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kSoundEffectBad = "เสียงประกอบ: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kTransitionBad = "ทรานสิชันที่ {}: เวลาไม่ถูกต้อง";
inline constexpr std::string_view kFreezeBad = "จุดหยุดภาพที่ {}: ข้อมูลไม่ถูกต้อง";

// Gathering the timeline's files: warnings (the export goes on without the file) and failures.
inline constexpr std::string_view kLeftOut = "{} จึงไม่ได้ใส่";
// Closes with the same words as kLeftOut ("so it was not put in"): the sound is dropped and the
// export carries on.
inline constexpr std::string_view kSoundEffectMissing =
    "หาไฟล์เสียงประกอบ {} ไม่เจอ (ย้ายหรือลบไปแล้ว?) จึงไม่ได้ใส่";
inline constexpr std::string_view kSoundMakeFailed = "สร้างเสียง {} ไม่ได้ จึงไม่ได้ใส่";
inline constexpr std::string_view kFileNotFound = "ไม่พบไฟล์ {}";
// The bracketed placeholder has room for a reason. The rest covers two losses at once, the logo
// and the sound effects, so neither needs a further warning for this cause.
inline constexpr std::string_view kAssetsFolderFailed =
    "สร้างโฟลเดอร์ไฟล์ประกอบไม่ได้ ({}) — ไม่ได้ใส่โลโก้/เสียงประกอบ";
inline constexpr std::string_view kLogoPrepareFailed = "เตรียมโลโก้ ({}) ไม่ได้ จึงไม่ได้ใส่โลโก้";
// Promises a fallback as well as reporting a loss: the hook stays, as text alone. The wording has
// to follow if that fallback changes.
inline constexpr std::string_view kHookPictureMissing =
    "หาไฟล์ภาพ Hook ไม่เจอ — ใส่ Hook เป็นข้อความอย่างเดียว";
// Takes a number of lines, not a name: with 3 it tells the user that three lines are found in the
// .srt file alone.
inline constexpr std::string_view kSubtitlePicturesMissing =
    "หาภาพซับ {} บรรทัดไม่เจอ — บรรทัดนั้นมีแค่ในไฟล์ .srt";
inline constexpr std::string_view kCoverMissing = "หาไฟล์ปกคลิปไม่เจอ — ใช้เฟรมแรกของคลิปเป็นปก";
inline constexpr std::string_view kCardMissing = "หาไฟล์การ์ด {} ไม่เจอ";

// The editor-project (XML) export: `io` contexts, refusals and the font notice (the fonts' names,
// then their folder).
inline constexpr std::string_view kSaveSubtitles = "บันทึกไฟล์ซับ";
inline constexpr std::string_view kUnknownFormat = "ไม่รู้จักรูปแบบ {}";
// The dot is already in the text, so the extension goes in without one: "xml" gives ".xml", while
// ".xml" would give "..xml".
inline constexpr std::string_view kNeedsFullPath = "ต้องเป็น path เต็มที่ลงท้ายด้วย .{}";
inline constexpr std::string_view kNleNotChosen = "บันทึกไฟล์โปรเจกต์ได้เฉพาะที่ที่เลือกในหน้าต่างบันทึก";
// Names the action ("saving the XML file") and says nothing of failure, which whatever it is
// attached to has to add.
inline constexpr std::string_view kSaveXml = "บันทึกไฟล์ XML";
// Adjacent literals are joined with nothing between them, so the blank after the dash at the end
// of the first one is what separates the two halves.
inline constexpr std::string_view kInstallFontsFirst =
    "ติดตั้งฟอนต์ของช่อง ({}) ก่อนเปิดไฟล์: ดับเบิลคลิกไฟล์ใน {} แล้วกด Install — "
    "ไม่อย่างนั้นซับ/Hook จะใช้ฟอนต์อื่น";

// Track and marker names the editors' projects show, and the subtitle title's prefix (the
// subtitle's own name follows it).
inline constexpr std::string_view kTrackSpeaker = "Zorvik: คนพูด";
// The bracketed word means "hidden", so the name has to agree with kMatteLayersOff, which tells
// the user that these layers are switched off and how to use them.
inline constexpr std::string_view kTrackMatteOverBroll = "คนพูดหน้า B-roll (ซ่อนไว้)";
inline constexpr std::string_view kTrackLogo = "โลโก้";
inline constexpr std::string_view kTrackKeywords = "คำเด่น";
inline constexpr std::string_view kTrackVoiceover = "เสียงพากย์";
inline constexpr std::string_view kTrackMusic = "เพลง";
inline constexpr std::string_view kTrackSoundEffects = "เสียงประกอบ";
inline constexpr std::string_view kTrackThaiSubtitles = "ซับไทย";
// Joined with `+`, not formatted, so the trailing blank is needed to keep the colon apart from the
// subtitle's name.
inline constexpr std::string_view kSubtitleTitlePrefix = "ซับ: ";

// Building the export model: the markers' names, the freeze marker's note (its length in seconds)
// and the warnings about the timeline's files and frame rates.
inline constexpr std::string_view kBumperLengthUnread = "{}: อ่านความยาวไฟล์ {} ไม่ได้ จึงไม่ได้ใส่";
// Warns of a gap: a 3 second file in a 5 second slot leaves the last 2 seconds empty.
inline constexpr std::string_view kBrollShorterThanSlot = "B-roll {} สั้นกว่าช่วงที่วางไว้ ท้ายช่วงจะว่าง";
// Takes the number of places, not their names. The quotation marks are escaped because they belong
// to the sentence.
inline constexpr std::string_view kMatteLayersOff =
    "คนพูดหน้า B-roll (Matte) {} จุด ใส่ไว้เป็นเลเยอร์ที่ปิดอยู่ — เปิดแล้วใช้ \"ลบพื้นหลัง\" ของโปรแกรมตัดต่อ";
inline constexpr std::string_view kMarkerTransition = "ทรานสิชัน";
// `{:.1f}` needs a floating-point argument and shows one decimal: 1.5 gives "ภาพหยุด 1.5 วิ" and
// 2.0 keeps its ".0".
inline constexpr std::string_view kFreezeNote = "ภาพหยุด {:.1f} วิ";
inline constexpr std::string_view kMarkerFreeze = "หยุดภาพ";
// The placeholder stands in the middle of the sentence, with the advice after it, so several files
// have to arrive as one joined text.
inline constexpr std::string_view kVariableFrameRate =
    "ฟุตเทจเฟรมเรตไม่คงที่ (VFR จากมือถือ): {} — โปรแกรมตัดต่ออาจเลื่อนภาพ 1–2 เฟรม ถ้าเห็นปากไม่ตรงเสียง "
    "ให้แปลงเป็นเฟรมเรตคงที่ก่อน";
// The timeline's rate comes first and the files that differ from it second.
inline constexpr std::string_view kFrameRateMismatch = "ไทม์ไลน์ใช้ {} fps แต่บางไฟล์ไม่ตรง: {}";
inline constexpr std::string_view kLogoNotOnFullFrame =
    "โลโก้ยังไม่ได้วางบนภาพเต็มจอ ตำแหน่งอาจไม่ตรงกับคลิปที่ render";
inline constexpr std::string_view kSourceUnreadable =
    "อ่านไฟล์ {} ไม่ได้ (ย้าย/ลบไปแล้ว?) — โปรแกรมตัดต่อจะให้หาไฟล์เอง";

// Fonts carried with the export: reading, merging the Thai and Latin parts, and saving them.
inline constexpr std::string_view kFontNamesUnreadable = "อ่านชื่อฟอนต์ไม่ได้";
inline constexpr std::string_view kReadFileFailed = "อ่านไฟล์ไม่ได้: {}";
inline constexpr std::string_view kFontFolderFailed =
    "สร้างโฟลเดอร์ฟอนต์ไม่ได้ ({}) — ใช้ฟอนต์ของโปรแกรมตัดต่อแทน";
// Font first, then the reason in brackets; the ending tells the user that the editor falls back to
// a font of its own.
inline constexpr std::string_view kFontNotEmbedded =
    "ใส่ฟอนต์ {} ไม่ได้ ({}) — โปรแกรมตัดต่อจะใช้ฟอนต์ของมันเอง";
inline constexpr std::string_view kSaveFontFailed = "บันทึกฟอนต์ {} ไม่ได้ ({})";
inline constexpr std::string_view kNotPlainTrueType = "ฟอนต์ไม่ใช่แบบ TrueType ธรรมดา";
// Glyph outlines are measured in these units, so a part drawn on 1000 units and one drawn on 2048
// would come out at different sizes if joined unscaled.
inline constexpr std::string_view kUnitsPerEmDiffer = "unitsPerEm ไม่ตรงกัน";
inline constexpr std::string_view kBadGlyphCount = "จำนวน glyph ไม่ถูกต้อง";
inline constexpr std::string_view kBadBase64 = "Base64 ไม่ถูกต้อง";
inline constexpr std::string_view kUnknownFontFile = "ไม่ใช่ไฟล์ฟอนต์ที่รู้จัก";
inline constexpr std::string_view kNoFontFile = "ไม่มีไฟล์ฟอนต์";
// The font's name sits inside the sentence and the reason in brackets. The ending limits the
// damage to digits and English letters, which may show in another font.
inline constexpr std::string_view kFontMergeFailed =
    "รวมฟอนต์ {} ส่วนภาษาไทยกับตัวเลข/อังกฤษไม่ได้ ({}) — ตัวเลขและภาษาอังกฤษอาจแสดงด้วยฟอนต์อื่น";

// The CapCut draft export: its projects folder, copying the media into the draft, and the
// versions that may refuse a draft.
inline constexpr std::string_view kCapcutBadFolder =
    "เลือกโฟลเดอร์โปรเจกต์ของ CapCut ไม่ถูกต้อง — ต้องเป็น path เต็มของโฟลเดอร์ที่ตั้งไว้ใน CapCut";
inline constexpr std::string_view kCapcutMediaFolderFailed =
    "สร้างโฟลเดอร์ไฟล์ใน draft ไม่ได้ ({}) — ฟุตเทจ/B-roll/เพลงยังอ้างไฟล์เดิม";
// A failed copy leaves the project pointing at the original file, so the text names the file and
// warns that it may have to be linked by hand.
inline constexpr std::string_view kCapcutCopyFailed =
    "ก๊อป {} ไปไว้ใน draft ไม่ได้ — CapCut จะอ้างไฟล์เดิม (บน Mac อาจต้องกด Link media หาไฟล์เอง)";
inline constexpr std::string_view kCapcutFolderNotChosen =
    "ส่งเข้า CapCut ได้เฉพาะโฟลเดอร์ที่เลือกในหน้าต่างเลือกโฟลเดอร์";
inline constexpr std::string_view kCapcutFolderUnknown =
    "ไม่รู้ว่า CapCut เก็บโปรเจกต์ไว้ที่ไหน เลือกโฟลเดอร์เอง";
inline constexpr std::string_view kCapcutFolderMissing =
    "ไม่พบโฟลเดอร์โปรเจกต์ของ CapCut — เปิด CapCut ครั้งแรกก่อน หรือเลือกโฟลเดอร์ที่ตั้งไว้ใน CapCut (ตั้งค่า → "
    "ตำแหน่งโปรเจกต์)";
// Space needed comes first and space left second. Both are sizes, so swapped arguments would still
// format and simply mislead the user.
inline constexpr std::string_view kCapcutNoSpace =
    "พื้นที่ดิสก์ไม่พอ: ต้องก๊อปฟุตเทจเข้า CapCut อีก {} แต่เหลือ {}";
inline constexpr std::string_view kMakeCapcutProject = "สร้างโปรเจกต์ CapCut";
inline constexpr std::string_view kCapcutVersionMayRefuse =
    "CapCut {} เป็นรุ่นที่มีรายงานว่าบางครั้งไม่ยอมเปิดโปรเจกต์ที่สร้างจากโปรแกรมอื่น ถ้าเปิดไม่ได้ ให้ใช้ไฟล์ XML/SRT แทน";
// Takes a count of the encrypted projects found, and is worded as a possibility ("may not open"),
// not as a refusal.
inline constexpr std::string_view kCapcutEncryptedDrafts =
    "พบโปรเจกต์ CapCut ที่เข้ารหัสไว้ {} อัน (รุ่นใหม่/剪映) — โปรเจกต์ที่ส่งไปอาจเปิดไม่ได้ในรุ่นนี้";
// Like kSaveXml, a bare name of an action: "counting the size of the footage to copy".
inline constexpr std::string_view kCountFootageToCopy = "นับขนาดฟุตเทจที่จะก๊อป";

}  // namespace zorvik::exports::texts
