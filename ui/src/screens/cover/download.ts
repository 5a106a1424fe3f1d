// Handing a text file to the creator: the page's own download of a named file.
export function downloadText(fileName: string, text: string, type = "application/json"): void {
  const url = URL.createObjectURL(new Blob([text], { type: `${type};charset=utf-8` }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.rel = "noopener";
  document.body.append(link);
  link.click();
  link.remove();
  // The click has handed the file over by the time the next task runs.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
