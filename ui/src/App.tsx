// The page's root component: everything the application draws hangs below it.
export { AppShell as App } from "./root/AppShell";
