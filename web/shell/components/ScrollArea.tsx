import { forwardRef, type CSSProperties, type HTMLAttributes } from 'react';
import { useSnapshot } from 'valtio';
import { globalStore } from '../stores/stores';

export interface ScrollAreaProps extends HTMLAttributes<HTMLDivElement> {
  thumbSize?: number;
  offset?: number;
}

/** A scroll container with a thin bar over its content; thumbSize 0 hides the bar. */
export const ScrollArea = forwardRef<HTMLDivElement, ScrollAreaProps>(function ScrollArea(
  { thumbSize = 6, offset = 0, className, style, children, ...rest },
  ref,
) {
  const { isDark } = useSnapshot(globalStore).appearance;
  const vars = { '--scroll-thumb': `${thumbSize}px`, '--scroll-offset': `${offset}px` } as CSSProperties;
  return (
    <div
      ref={ref}
      className={['scroll-area', isDark ? 'scroll-area-dark' : 'scroll-area-light', className].filter(Boolean).join(' ')}
      style={{ overflow: 'auto', ...vars, ...style }}
      {...rest}
    >
      {children}
    </div>
  );
});
