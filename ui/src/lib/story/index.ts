// The AI story tasks of the page: hook styles and their checks, picture clips, story concepts
// from footage (`stories`), footage voice-over (`footage-vo`), the script montage, the story
// step's small tasks (scene search, hook options, beat rewrites) and its rules.
export * from "./footageLook";
export * from "./footageVo";
export * from "./guidance";
export * from "./hookStyles";
export * from "./montage";
export * from "./pictures";
export * from "./stepTasks";
export * from "./stories";
export * from "./storyRepair";
export * from "./storyStep";
