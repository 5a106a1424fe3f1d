// Mounted once by the page shell inside its router.
import { useEffect } from "react";
import { useLocation } from "react-router";
import { trackRoute } from "./crashReports";

/** Keeps the route that crash reports carry in step with the router. */
export function useRouteTracking(): void {
  const { pathname, search } = useLocation();
  useEffect(() => {
    trackRoute(`${pathname}${search}`);
  }, [pathname, search]);
}
