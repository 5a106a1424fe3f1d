import { describe, expect, it } from "vitest";
import { imageThumbnail, mediaInfo, pickFile, pickFiles, posterTime, readFileAsDataUrl } from ".";

const IMAGES = { title: "เลือกรูป", filterName: "รูปภาพ", extensions: ["png", "jpg"] };

describe("the page's file helpers outside the app", () => {
  it("pick through a hidden file input: its files, or none when cancelled", async () => {
    const picking = pickFile(IMAGES);
    const input = document.body.querySelector<HTMLInputElement>("input[type=file]")!;
    expect(input.accept).toBe(".png,.jpg");
    expect(input.multiple).toBe(false);
    input.dispatchEvent(new Event("cancel"));
    expect(await picking).toBeNull();
    expect(document.body.querySelector("input[type=file]")).toBeNull();

    const many = pickFiles(IMAGES);
    const again = document.body.querySelector<HTMLInputElement>("input[type=file]")!;
    expect(again.multiple).toBe(true);
    const files = [new File(["a"], "หนึ่ง.png"), new File(["b"], "two.jpg")];
    Object.defineProperty(again, "files", { value: files });
    again.dispatchEvent(new Event("change"));
    expect(await many).toEqual([
      { name: "หนึ่ง.png", file: files[0] },
      { name: "two.jpg", file: files[1] },
    ]);
  });

  it("read a browser file as a data URL, and refuse a path or nothing in Thai", async () => {
    expect(await readFileAsDataUrl({ file: new Blob(["hi"], { type: "text/plain" }) })).toBe(
      "data:text/plain;base64,aGk=",
    );
    await expect(readFileAsDataUrl({ path: "/p/logo.png" })).rejects.toThrow("ไฟล์นี้เปิดได้เฉพาะในแอป");
    await expect(readFileAsDataUrl({})).rejects.toThrow("ไม่พบไฟล์");
    await expect(mediaInfo("/p/intro.mp4")).rejects.toThrow("ไฟล์นี้เปิดได้เฉพาะในแอป");
  });

  it("keep an SVG as it is, and take a poster a second in or a third of a shorter clip", async () => {
    const svg = "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg'/>";
    expect(await imageThumbnail(svg)).toBe(svg);
    expect([6, 3, 1.5, 0, Number.NaN].map(posterTime)).toEqual([1, 1, 0.5, 0, 0]);
  });
});
