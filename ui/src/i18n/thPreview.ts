// Thai texts of the voice-over clip's preview player and its montage. Only the players and the
// screens that hold them import this file, so the page's start does not carry it.

export const thPreview = {
  scene: (n: number) => `ฉาก ${n}`,
  voiceover: {
    music: (name: string) => `เพลง: ${name}`,
    musicTip: "เพลงเบาลงตอนพากย์",
    noMusic: "ไม่มีเพลง",
    estimated: " · เวลาโดยประมาณ",
    estimatedTip: "บางบรรทัดยังไม่มีเสียง",
  },
} as const;
