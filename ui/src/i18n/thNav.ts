// The Thai texts of the navigation's parts that load after the page's start: the settings'
// section list and the channel menu's titles.

export const thNav = {
  sections: {
    acc: "บัญชี & โควต้า",
    ai: "AI ที่ใช้",
    stt: "ถอดเสียง",
    sfx: "คลังเสียง",
    mcp: "MCP",
    gen: "ทั่วไป",
    upd: "อัปเดต",
  },
  sectionHints: { mcp: "เชื่อมต่อ Claude Desktop / Claude Code" } as Partial<Record<string, string>>,
  sectionsLabel: "หมวดการตั้งค่า",
  aiCard: "สถานะ AI",
} as const;
