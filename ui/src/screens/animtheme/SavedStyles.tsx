// The channel's saved animation styles (made in the scene animation dialog): each with its
// still, its name, an export to a style file and a delete; and importing a style from a file,
// which puts it first. In the app the files go through the shell's dialogs; outside it the
// export is a download and the import reads the file the browser's picker gives.
import { Download, Trash2, Upload } from "lucide-react";
import { errorText, isInShell, openDialog, saveDialog } from "../../bridge";
import { animationStyleExport, animationStyleImport } from "../../bridge/animation";
import { thAnimTheme } from "../../i18n/thAnimTheme";
import {
  newStyleId,
  resolveSavedStyles,
  styleFromFile,
  styleToFile,
  type SavedStyle,
} from "../../lib/animation/styles";
import type { Channel, ChannelStyle } from "../../lib/project/types";
import { Button } from "../../ui";
import { downloadText } from "../cover/download";
import { Head, TextField } from "./fields";
import { removeStyle, renameStyle, styleFileName, withImported } from "./rules";

const T = thAnimTheme.styles;

const FILTERS = [{ name: T.filter, extensions: ["json"] }];

type StyleChange = (change: (style: ChannelStyle) => ChannelStyle) => void;

/** The text of a file from the browser's picker; null when nothing was chosen. */
function browserText(): Promise<string | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = ".json,application/json";
    input.onchange = () => {
      const file = input.files?.[0];
      if (!file) return resolve(null);
      file.text().then(resolve, reject);
    };
    input.click();
  });
}

/** The picked style file's text, through the shell or the browser; null when cancelled. */
async function importText(): Promise<string | null> {
  if (!isInShell()) return browserText();
  const picked = await openDialog({ title: T.importTitle, filters: FILTERS });
  return picked?.[0] ? animationStyleImport(picked[0]) : null;
}

/** Writes the style's file where the creator says; false when the dialog was cancelled. */
async function exportStyle(style: SavedStyle): Promise<boolean> {
  const text = styleToFile(style);
  const fileName = styleFileName(style.name);
  if (!isInShell()) {
    downloadText(fileName, text);
    return true;
  }
  const path = await saveDialog({ title: T.exportTitle, defaultPath: fileName, filters: FILTERS });
  if (!path) return false;
  await animationStyleExport(path, text);
  return true;
}

export function SavedStyles(props: {
  channel: Channel;
  onStyle: StyleChange;
  notice: (text: string) => void;
}) {
  const { onStyle, notice } = props;
  const styles = resolveSavedStyles(props.channel.style.animationStyles);
  const write = (change: (list: unknown) => SavedStyle[]) =>
    onStyle((style) => ({ ...style, animationStyles: change(style.animationStyles) }));

  const onImport = async () => {
    try {
      const text = await importText();
      if (text === null) return;
      const style = styleFromFile(text, newStyleId(), Date.now());
      write((list) => withImported(list, style));
      notice(T.imported(style.name));
    } catch (error) {
      notice(errorText(error));
    }
  };

  const onExport = async (style: SavedStyle) => {
    try {
      if (await exportStyle(style)) notice(T.exported);
    } catch (error) {
      notice(errorText(error));
    }
  };

  return (
    <section className="at-part">
      <Head title={T.title} tip={T.tip} />
      {styles.length === 0 ? <p className="muted">{T.empty}</p> : null}
      <ul className="at-styles">
        {styles.map((style) => (
          <li key={style.id} className="at-style" data-style={style.id}>
            <span className="at-style__thumb">
              {style.thumbnail ? <img src={style.thumbnail} alt="" /> : null}
            </span>
            <TextField
              label={T.name}
              hideLabel
              max={40}
              value={style.name}
              onChange={(name) => write((list) => renameStyle(list, style.id, name))}
            />
            <Button
              size="sm"
              icon={<Download size={14} aria-hidden="true" />}
              onClick={() => void onExport(style)}
            >
              {T.export}
            </Button>
            <Button
              size="sm"
              variant="ghost"
              aria-label={T.remove(style.name)}
              title={T.remove(style.name)}
              icon={<Trash2 size={14} aria-hidden="true" />}
              onClick={() => write((list) => removeStyle(list, style.id))}
            />
          </li>
        ))}
      </ul>
      <Button
        size="sm"
        icon={<Upload size={14} aria-hidden="true" />}
        onClick={() => void onImport()}
      >
        {T.import}
      </Button>
    </section>
  );
}
