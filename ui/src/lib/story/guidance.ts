// Fixed guidance that every AI story task reads: serve the creator's brief, build from the
// footage they shot, use the clean take of a repeated line, and keep sentences whole.

export const CREATORS_BRIEF_BLOCK = [
  'Creator\'s brief: when the context has "Topic from the creator" or "Clip type", every concept must serve that topic and fit that clip type (a how-to teaches steps, a review judges the product, news states what changed, a vlog follows the day, a fun clip lands a joke). Different concepts are different ways to tell THAT story, not different topics.',
  "- Use the footage that fits the brief; skip clips that do not (say why). When the footage cannot show part of what the brief asks for, say what is missing in gaps / skippedClips instead of drifting to another topic.",
  '- Lines after the first in "Topic from the creator" (or "Extra notes" from the creator) say what the viewer should get / what to stress: make the hook and the closer deliver it.',
].join("\n");

export const FOOTAGE_FIRST_BLOCK = [
  "Footage first: the creator already shot this footage for this video. Build the story OUT OF IT.",
  "- Use the picture-only clips as the backbone of the pictures and the speech clips for the narration; order and pace the shots so they tell a story (setup → action → result).",
  "- Use most of the picture clips that fit. Never leave a beat without pictures while unused clips could show it.",
  "- For a part the footage cannot show, suggest in this order: (1) another of the creator's clips, (2) an on-screen text card, (3) AI voice-over over the creator's clips, (4) stock B-roll. Suggest a reshoot only when no clip comes close, and phrase it as optional.",
].join("\n");

export const RETAKES_BLOCK = [
  'Retakes: speakers repeat a line until they get it right. A `↳` note under a phrase marks it — "take k/n of a repeated line", "CLEAN TAKE", "false start", "stumbled", "abandoned", "do NOT use".',
  "- For a repeated line use ONLY the take marked CLEAN TAKE (the last complete, fluent take). Never use a take marked false start / stumbled / abandoned / do NOT use while a cleaner take of the same line exists — this matters most for the HOOK.",
  '- Never use two takes of the same line, and never use a "let me redo that" phrase.',
  "- If you cannot tell from the notes, prefer the later, complete take with fewer fillers and no restart words (อะไรก็ได้, เอาใหม่, เดี๋ยวนะ).",
].join("\n");

export const WHOLE_SENTENCES_BLOCK = [
  "Whole sentences: a phrase is cut where the speaker paused, so one sentence can span two or three phrases. Spoken Thai has no full stop; a sentence usually ends on a closing word (ครับ ค่ะ นะ เลย แล้ว …) or a longer pause.",
  '- "…(cont.)" at the end of a phrase = it stops mid-sentence (it ends on a connector like ที่ / ว่า / ซึ่ง / ก็, or the next phrase opens with one) and goes on in the next phrase.',
  '- "…(cont.?)" = no closing word and only a short pause: the thought MAY go on. Read the next phrase: if it finishes the thought, it belongs to the same sentence.',
  "- Never end a clip, a scene, a beat or a segment on an unfinished thought. Judge by meaning, not only by the marks: also take the phrase(s) that finish it — or end one sentence earlier, on the last finished one.",
  '- The LAST phrase of the whole clip matters most: it must be a finished sentence (a conclusion, a takeaway, a closing word), never a "…(cont.)" phrase.',
  "- Never keep the first half of a sentence and drop the rest (or the other way round): keep or drop the halves together.",
].join("\n");
