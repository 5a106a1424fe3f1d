// The brand kit outside the shell: a plain browser keeps its kit files as data URLs in the
// channel, so removing one has nothing to delete, and what only the back end can read or fetch
// is refused with the Thai text the page shows. Adding and keeping files answer "only in the
// app" like every command this table does not name.
import { thBrand } from "../../i18n/thBrand";
import type { FakeAnswers } from "./table";

const T = thBrand.files;

export const brandkitAnswers: FakeAnswers = {
  brandkit_remove: () => false,
  brandkit_read: () => {
    throw T.openAppOnly;
  },
  brandkit_doc_read: () => {
    throw T.readAppOnly;
  },
  brandkit_doc_image: () => {
    throw T.readAppOnly;
  },
};
