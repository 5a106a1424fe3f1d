// What the channel style page takes from here: the reference card, which opens the reference
// clips dialog and applies the suggestions chosen in it to the channel.
export { ReferenceCard } from "./ReferenceCard";
