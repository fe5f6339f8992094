#include "shell/gtk/call_check.h"

namespace shell::gtk {

std::string call_check_script() {
  return "function unsendable(root){const MAX=" + std::to_string(kMaxCallDepth) + ";"
         // Containers open on the way down, innermost last, and the path to the value looked at.
         "const open=[];const onPath=new Set();const steps=[];"
         "const name=function(){const s=steps.length>12?steps.slice(0,6).join('')+'\\u2026'+steps.slice(-4).join(''):steps.join('');"
         "return 'args'+s;};"
         "let v=root;"
         "for(;;){"
         "const t=typeof v;"
         "if(t==='function')return name()+' is a function';"
         "if(t==='symbol')return name()+' is a symbol';"
         "if(t==='bigint')return name()+' is a big integer';"
         "if(t==='object'&&v!==null){"
         "if(onPath.has(v))return name()+' refers back to itself';"
         "if(open.length>=MAX)return name()+' is nested deeper than '+MAX+' levels';"
         "onPath.add(v);open.push({v:v,keys:Array.isArray(v)?null:Object.keys(v),i:0});}"
         // The next value: the next member of the innermost container that has one left.
         "for(;;){if(!open.length)return null;const f=open[open.length-1];"
         "const n=f.keys?f.keys.length:f.v.length;"
         "if(f.i<n){const k=f.keys?f.keys[f.i]:f.i;f.i++;steps.length=open.length-1;"
         "steps.push(f.keys?'.'+k:'['+k+']');v=f.v[k];break;}"
         "onPath.delete(f.v);open.pop();}"
         "}}";
}

}  // namespace shell::gtk
